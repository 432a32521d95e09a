#define OBJ_LIKE (1-1)
#define OBJ_LIKE /* white space */ (1-1) /* other */
#define FTN_LIKE(a) ( a )
#define FTN_LIKE( a )( /* note the white space */ \
 a /* other stuff on this line
 */ )
int v = OBJ_LIKE + FTN_LIKE(3);
